// The tables compiled into the program.
