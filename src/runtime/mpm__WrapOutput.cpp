// mpm__WrapOutput - write a message text in lines wrapped at blanks.
#include <cstdlib>
#include <cstring>

#include "mpm_private.h"

namespace {
// One output line to the stream and, when attached, to the log file.
void mpm__OutputLine(int flags, const char *line, FILE *stream)
{
    if (!(flags & MPM_NO_STREAM) && stream)
        mpm_state->output(line, stream);
    if (!(flags & MPM_NO_LOG) && mpm_state->log_file)
        mpm_state->output(line, mpm_state->log_file);
}

// Assembles margin, characters and an optional newline in the line buffer, then
// writes it. The layout is clamped so that a line always fits the buffer.
void emit_line(int flags, FILE *stream, const char *start, size_t length, bool newline, int margin)
{
    char *line = mpm_state->line;
    size_t n = 0;
    for (int i = 0; i < margin; ++i)
        line[n++] = ' ';
    std::memcpy(line + n, start, length);
    n += length;
    if (newline)
        line[n++] = '\n';
    line[n] = '\0';
    mpm__OutputLine(flags, line, stream);
}
} // namespace

int mpm__WrapOutput(int flags, FILE *stream, char *text)
{
    if (!text)
        return 0;
    if (!mpm_state || !mpm_state->line || !mpm_state->output) {
        std::free(text);
        return 0;
    }
    // Wrapping width and indentation, kept inside the line buffer (margin, W
    // characters, newline, terminator).
    int margin = mpm_state->left_margin > 0 ? mpm_state->left_margin : 0;
    if (margin > MPM_LINE_BUFFER_SIZE - 3)
        margin = MPM_LINE_BUFFER_SIZE - 3;
    long width = static_cast<long>(mpm_state->width) - mpm_state->left_margin - mpm_state->right_margin;
    if (width > MPM_LINE_BUFFER_SIZE - 2 - margin)
        width = MPM_LINE_BUFFER_SIZE - 2 - margin;
    if (width < 1)
        width = 1;
    const size_t W = static_cast<size_t>(width);

    const size_t length = std::strlen(text);
    size_t r = 0;
    for (;;) {
        // Scan at most W characters, and the one after them, for a newline or the end.
        size_t i = r;
        while (i < length && i - r <= W && text[i] != '\n')
            ++i;
        if (i - r <= W && i >= length) {
            // The end of the text: the last piece.
            break;
        }
        size_t end, next;
        if (i - r <= W) {
            end = i; // a newline
            next = i + 1;
        } else if (text[r + W] == ' ') {
            end = r + W;
            next = r + W + 1;
        } else {
            size_t b = r + W;
            while (b > r && text[b - 1] != ' ')
                --b;
            if (b > r) {
                end = b - 1; // the last blank in r..r+W-1
                next = b;
            } else {
                end = r + W; // no blank: a hard break
                next = r + W;
            }
        }
        emit_line(flags, stream, text + r, end - r, true, margin);
        r = next;
    }
    // The last piece gets its newline unless MPM_NO_NEWLINE; written when not empty.
    const size_t rest = length - r;
    const bool newline = !(flags & MPM_NO_NEWLINE);
    if (rest > 0 || newline)
        emit_line(flags, stream, text + r, rest, newline, margin);

    if (!(flags & MPM_NO_STREAM) && stream)
        std::fflush(stream);
    if (!(flags & MPM_NO_LOG) && mpm_state->log_file)
        std::fflush(mpm_state->log_file);
    std::free(text);
    return 0;
}
