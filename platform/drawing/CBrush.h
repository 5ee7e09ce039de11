/*
 * A brush is only a style and a colour; creating and deleting it just set these fields.
 */
#pragma once

#include "platform/GdiDefs.h"
#include "platform/drawing/CGdiObject.h"

// A solid or null brush.
class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF colour) : CGdiObject(Kind::Brush) { CreateSolidBrush(colour); }

    bool CreateSolidBrush(COLORREF colour);
    bool CreateStockObject(int index);
    bool IsCreated() const override { return created_; }
    bool DeleteObject() override;

    bool IsNull() const { return style_ == BS_NULL; }
    int GetStyle() const { return style_; }
    COLORREF GetColor() const { return colour_; }

private:
    // These two functions may set the private fields directly.
    friend CGdiObject* GetStockObject(int);
    friend CBrush* GetSysColorBrush(int);
    bool created_ = false;
    // An uncreated brush still reads as solid, colour 0.
    int style_ = BS_SOLID;
    COLORREF colour_ = 0;
};
