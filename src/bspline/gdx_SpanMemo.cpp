// gdx_SpanMemo - the table of the span memo: the last span found per knot vector.
#include "bsp.h"

gdx_SpanMemoSlot gdx_SpanMemo[GDX_SPAN_MEMO_SLOTS] = {};
