// The backends/sdl_gl layer.
