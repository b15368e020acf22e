# Every library comes from the system's packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED)
# HTTP requests of the shared library's HTTP client.
find_package(CURL REQUIRED)
find_path(UTF8CPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
# Unicode character properties and normal forms of names from outside.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
# Header-only XML parser and printer, included as <rapidxml/...>.
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)
# Window, OpenGL context and the legacy bitmap fonts.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
find_package(GLEW REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# TrueType text drawing of the fonts.
pkg_check_modules(FTGL REQUIRED IMPORTED_TARGET ftgl)
# PNG and JPEG image files.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# The XML-to-model converter parses and validates its documents with libxml2.
find_package(LibXml2 REQUIRED)
# Sound: OpenAL Soft plays, vorbisfile decodes the Ogg Vorbis files.
find_package(OpenAL REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# UPnP port mapping of the game's ports and the IRC lobby chat.
pkg_check_modules(MINIUPNPC REQUIRED IMPORTED_TARGET miniupnpc)
find_path(IRCCLIENT_INCLUDE_DIR libircclient.h REQUIRED)
find_library(IRCCLIENT_LIBRARY ircclient REQUIRED)
# The interpreter of scenario scripts (5.4 stands in for 5.5; see lua/lua_compat.h).
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
# The model viewer and the map editor: wxWidgets with its OpenGL canvas.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
# Signatures of downloaded updates (Ed25519).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
