#pragma once

#include "platform/core/win_color.h"

#include <QObject>
#include <QString>

namespace zorvex {

// What the engine needs of a style set: the selected style's attributes, and selecting a style by
// its number. The engine keeps a guarded pointer, so a destroyed style set simply detaches.
class TKroStyleSource : public QObject {
public:
    using QObject::QObject;

    virtual int StyleIndex() const = 0;
    // Selects the style with that number (the default style when none has it); negative values
    // are ignored.
    virtual void SetStyleIndex(int Value) = 0;
    virtual TColor LineColor() const = 0;
    virtual int PointStyle() const = 0;
    virtual int LineStyle() const = 0;
    virtual int LineWidth() const = 0;
    virtual int FillStyle() const = 0;
    virtual QString PointText() const = 0;
};

} // namespace zorvex
