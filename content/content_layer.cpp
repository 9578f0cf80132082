// The content layer.
