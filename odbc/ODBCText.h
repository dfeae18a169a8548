#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include "ODBCLink.h"

namespace platdoc {

class TODBCStatement;

// A label that shows one column of a statement's current row and repaints whenever the
// statement opens, closes or moves. Only the painted text differs from a plain label.
class TODBCText : public QLabel, public TODBCLink {
  public:
    explicit TODBCText(QWidget* parent = nullptr);
    ~TODBCText() override;
    TODBCText(const TODBCText&) = delete;
    TODBCText& operator=(const TODBCText&) = delete;

    TODBCStatement* ODBCStatement() const { return FStatement; }
    // Links for one row; raises the statement's EODBCFatalError when its RowSetSize is 1.
    void SetODBCStatement(TODBCStatement* statement);
    const QString& ODBCFieldName() const { return FFieldName; }
    void SetODBCFieldName(const QString& name);

    // Background colour, painted unless Transparent.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // With AutoSize the control takes the size of its text whenever it repaints.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // The text painted now: the field's value in the current row (at Eof too, which keeps the
    // last row current), empty for NULL, for no statement, an inactive one or an empty result.
    // An unknown field name raises the statement's EODBCFatalError.
    QString DisplayText() const;

    void ODBCNotify(TODBCStatement* sender, TODBCNotifyCode code, int argument) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Changed();

    TODBCStatement* FStatement = nullptr;  // not owned
    QString FFieldName;
    QColor FColor = Qt::white;
    bool FTransparent = false;
    bool FAutoSize = false;
};

}  // namespace platdoc
