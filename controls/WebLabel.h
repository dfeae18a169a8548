#pragma once

#include <QString>

#include "HotLabel.h"

namespace platdoc {

// A hot label that opens its URL in the default web browser when clicked. Without a usable
// browser the click does nothing beyond OnClick, and no message is shown.
class TWebLabel : public THotLabel {
    Q_OBJECT

  public:
    explicit TWebLabel(QWidget* parent = nullptr);

    const QString& URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }

    void Click() override;

  private:
    QString FURL;
};

}  // namespace platdoc
