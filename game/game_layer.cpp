// The game layer.
