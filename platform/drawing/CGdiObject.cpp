/*
 * Hands out process-wide stock pens, brushes and fonts by stock number. Each object is made on
 * first request, marked stock and cached for later calls.
 */
#include "platform/drawing/CGdiObject.h"

#include "platform/drawing/CBrush.h"
#include "platform/drawing/CFont.h"
#include "platform/drawing/CPen.h"

namespace {

template <class T>
T* MakeStock(int index) {
    T* object = new T();  // lives for the whole process, like the system's stock objects
    if (!object->CreateStockObject(index)) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

CGdiObject* GetStockObject(int index) {
    // Both tables are indexed by stock number, with DEFAULT_GUI_FONT as the highest number
    // accepted.
    static CGdiObject* stock[DEFAULT_GUI_FONT + 1] = {};
    static bool made[DEFAULT_GUI_FONT + 1] = {};
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    if (!made[index]) {
        // Set before creation is tried, so a number that fails returns nullptr on every later call
        // without trying again.
        made[index] = true;
        CGdiObject* object = nullptr;
        // Numbers up to NULL_BRUSH go to brushes, up to NULL_PEN to pens, and the rest to fonts; a
        // number that the chosen type rejects stays nullptr.
        if (index <= NULL_BRUSH) {
            CBrush* brush = MakeStock<CBrush>(index);
            // Marked only after creation, because CFont's and CPen's create calls refuse objects
            // that are already stock.
            if (brush) brush->MarkStock();
            object = brush;
        } else if (index <= NULL_PEN) {
            CPen* pen = MakeStock<CPen>(index);
            if (pen) pen->MarkStock();
            object = pen;
        } else {
            CFont* font = MakeStock<CFont>(index);
            if (font) font->MarkStock();
            object = font;
        }
        stock[index] = object;
    }
    return stock[index];
}
