// mpm__ParseOptions - read the option tags in front of the format arguments.
#include <cstdlib>

#include "mpm_private.h"

// Walks tag and value pairs, advancing the caller's list itself, so that after MPM_TAG_END it
// stands at the first format argument.
int mpm__ParseOptions(int flags, va_list *args, mpm__Options *options)
{
    options->extra = nullptr;
    options->stream = nullptr;
    options->has_source = false;
    options->source_file = nullptr;
    options->source_line = 0;
    options->args = args;
    if (!(flags & MPM_OPTIONS))
        return 0;
    for (;;) {
        const int tag = va_arg(*args, int);
        switch (tag) {
        case MPM_TAG_END:
            return 0;
        case MPM_TAG_ARGS:
            // The format arguments come from another list here, and this tag ends the options
            // without an MPM_TAG_END.
            options->args = va_arg(*args, va_list *);
            return 0;
        case MPM_TAG_TEXT: {
            char *text = va_arg(*args, char *);
            if (!text)
                break;
            if (!options->extra) {
                // The first text is taken over without a copy, so it must come from malloc; texts
                // "a" then "b" give "ab", with "b" freed.
                options->extra = text;
            } else {
                mpm__AppendMessage(&options->extra, text);
                std::free(text);
            }
            break;
        }
        case MPM_TAG_SOURCE:
            options->has_source = true;
            options->source_file = va_arg(*args, const char *);
            options->source_line = va_arg(*args, int);
            if (mpm_state) {
                // Only the pointer is kept, so the file name must outlive this call.
                mpm_state->source_file = options->source_file;
                mpm_state->source_line = options->source_line;
            }
            break;
        case MPM_TAG_STREAM:
            options->stream = va_arg(*args, FILE *);
            break;
        default:
            // Any other word is skipped.
            break;
        }
    }
}
