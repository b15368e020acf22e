#pragma once

// The OpenGL stack (the GL dispatch libraries, the vendor library and its
// driver) keeps a few allocations for the life of the process, pointed at from
// its own globals, and is unloaded again when a test closes SDL's video side.
// Unloaded, those globals are gone: the exit-time leak check counts the blocks
// as leaked and, the code being gone too, cannot even name the library that
// made them, so no suppression can match. Pinned in memory, the blocks stay
// reachable and any real leak of the driver carries the driver's name.
//
// Call once a context exists (the driver is loaded with the first context);
// every test that makes a context does, through GlWindowFixture or directly.
namespace ZorvanTest {

void pinGlDriverModules();

}  // namespace ZorvanTest
