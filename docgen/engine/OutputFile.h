#pragma once

#include <QString>

#include "OutputWriter.h"

namespace platdoc {

// The PDF file a printing run proposes: the document's name, made a file name (characters a
// file name cannot hold become "_"), with ".pdf", in the user's documents folder when it exists,
// else in the home folder.
QString ProposedPdfFile(const QString& documentName);

}  // namespace platdoc
