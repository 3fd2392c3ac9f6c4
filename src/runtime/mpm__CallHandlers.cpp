// mpm__CallHandlers - the handlers called after a message is issued or printed: that
// of the message's exception kind (valid codes only), then that of its severity.
#include "mpm_private.h"

void mpm__CallHandlers(mpm_MsgCode code, mpm_MsgCode severity)
{
    int number = 0;
    if (const zox_MsgCatalog *catalog = mpm__SplitCode(code, &number))
        mpm__CallHandler(0, catalog->names[number - 1].kind, code);
    mpm__CallHandler(0, severity, code);
}
