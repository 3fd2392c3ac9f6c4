// zolqa_NewTriangle - one triangle record from the host, put at the head of the list.
#include "zolqa_private.h"

zolqa_Triangle *zolqa_NewTriangle(zolqa_Triangle **list, int *count)
{
    if (!zolqa_Singleton || !zolqa_Singleton->host || !list || !count)
        return nullptr;
    auto *triangle = static_cast<zolqa_Triangle *>(zolqa_Singleton->host->allocate(1, ZOLQA_TRIANGLE_SIZE));
    if (!triangle)
        return nullptr;
    triangle->next = *list;
    *list = triangle;
    ++*count;
    return triangle;
}
