// zolqa_HostPrint - one trace line through the current object's host services.
#include "zolqa_private.h"

void zolqa_HostPrint(const char *text)
{
    if (zolqa_Singleton && zolqa_Singleton->host && text)
        zolqa_Singleton->host->print(text);
}
