"""The pieces of scripts/make-demo-content: the game's own playable content."""
