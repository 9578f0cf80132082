// The packages layer.
