// Bench-test firmware: written with the control-loop work.
