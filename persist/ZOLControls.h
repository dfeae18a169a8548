#pragma once

#include <QByteArray>
#include <QString>

#include "DateTime.h"

namespace platdoc {

// The few control properties an attribute value reads and writes. Widget adapters
// (platdoc_persist_widgets) implement them so that the value classes stay free of widgets.

// A single-line or multi-line text edit, or any control with a text.
class IZOLTextControl {
  public:
    virtual ~IZOLTextControl() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
};

// A date edit: its value as a day count, 0 for no date.
class IZOLDateControl {
  public:
    virtual ~IZOLDateControl() = default;
    virtual TDateTime Value() const = 0;
    virtual void SetValue(TDateTime value) = 0;
};

// A decimal or currency edit: its value as a decimal text with "." as decimal point.
class IZOLDecimalControl {
  public:
    virtual ~IZOLDecimalControl() = default;
    virtual QString Value() const = 0;
    virtual void SetValue(const QString& value) = 0;
    // The displayed text, which the edit parses into its value.
    virtual void SetText(const QString& text) = 0;
};

// An image control: the bitmap of its picture saved to bytes, and loaded back.
class IZOLImageControl {
  public:
    virtual ~IZOLImageControl() = default;
    virtual QByteArray SaveBitmap() const = 0;
    virtual void LoadBitmap(const QByteArray& bytes) = 0;
};

}  // namespace platdoc
