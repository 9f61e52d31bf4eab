// The program: start-up, main loop and shut-down (being written).
