#pragma once

#include <QIcon>

namespace platdoc {

// Small pictures of the payment-order window, drawn in code (16 x 16 pixels).
enum class TPPOnlyIcon {
    Mail,        // payment kind "почтой": an envelope
    Telegraph,   // "телеграфом": a telegraph pole with its wires
    Electronic,  // "электронно": a monitor
    Print,
    Save,
    NewDocument,
    Exit,
};

QIcon PPOnlyIcon(TPPOnlyIcon icon);

}  // namespace platdoc
