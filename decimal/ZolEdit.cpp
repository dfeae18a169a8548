/*
 * Constructs the base line edit with its two callbacks still unset.
 */
#include "ZolEdit.h"

namespace platdoc {

TCustomZolEdit::TCustomZolEdit(QWidget* parent) : QLineEdit(parent) {}

}  // namespace platdoc
