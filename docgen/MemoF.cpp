/*
 * Builds a small modal-style editor around a plain text memo and converts line breaks at its
 * boundary. SetText brings incoming text to the bare LF the memo works with, and Text turns each
 * LF back into CR LF; the buttons only accept or reject, so the caller reads Text afterwards.
 */
#include "MemoF.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platdoc {

TMemoFrm::TMemoFrm(QWidget* parent)
    : QDialog(parent),
      FMemo(new QPlainTextEdit(this)),
      FOk(new QPushButton(QStringLiteral("OK"), this)),
      FCancel(new QPushButton(QStringLiteral("Отмена"), this)) {
    setWindowTitle(QStringLiteral("Редактор"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FOk->setDefault(true);
    // The memo takes Enter for new lines; the default button answers only its own click.
    FOk->setAutoDefault(false);
    FCancel->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FMemo, 1);
    layout->addLayout(buttons);
    resize(310, 203);
}

QString TMemoFrm::Text() const {
    QString text = FMemo->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TMemoFrm::SetText(const QString& text) {
    QString plain = text;
    // CR LF pairs go first: replacing lone CR first would turn each pair into two line breaks.
    // "a\r\nb\rc" becomes "a\nb\nc" here, and Text returns it as "a\r\nb\r\nc".
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FMemo->setPlainText(plain);
}

}  // namespace platdoc
