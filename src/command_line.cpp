/*
 * Sends text lines through byte sinks and turns a failed end of standard output into an error line
 * and exit code.
 */
#include "command_line.h"

#include "streams.h"

void lineOutput(ByteSink& output, const char* text)
{
    writeText(output, text);
    writeByte(output, '\n');
}

void reportOnStandardError(const char* message)
{
    unsigned char buffer[64];
    ByteSink errors = sinkOverStream(io::standardError(), buffer, sizeof buffer);
    lineOutput(errors, message);
    // A short message is still only in the local buffer here; flushing leaves standard error open.
    flushSink(errors);
}

int finishStandardOutput(ByteSink& output, int exitCode)
{
    if (finishSink(output)) return exitCode;
    reportOnStandardError("ERROR: Failed to write output.");
    return exitOutputFailed;
}
