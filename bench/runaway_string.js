// A runaway macro: a string doubled until the memory watch ends the run with error 7.
// Timed as a whole process (bench/README.md): the bound on the run's memory is what
// sets how long a user waits for the message.
function Main() {
    var s = "x";
    for (;;)
        s += s;
}
