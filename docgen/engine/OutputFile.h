#pragma once

#include <QString>

namespace platdoc {

// Why a file cannot be written at that place, in the user's words: the folder does not exist,
// there is no permission, the disk is full. Empty when it can be written. An existing file is
// left as it is.
QString FileWriteProblem(const QString& fileName);

// After a print job into a PDF file: empty when the file is a complete PDF, else why it is not.
QString PdfOutputProblem(const QString& fileName);

// The reason for a failed write with this errno, about this file.
QString WriteErrorReason(int error, const QString& fileName);

// "Не удалось записать файл "F": reason"
QString CannotWriteText(const QString& fileName, const QString& reason);

// The PDF file a printing run proposes: the document's name, made a file name (characters a
// file name cannot hold become "_"), with ".pdf", in the user's documents folder when it exists,
// else in the home folder.
QString ProposedPdfFile(const QString& documentName);

}  // namespace platdoc
