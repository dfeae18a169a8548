#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "PrintDevice.h"

namespace platdoc {

class TSheet;
class TTemplateLoader;

extern const QString kDocumentFirstLine;  // "*** ZOL Document File ***"
// The file dialogs' filter and default suffix.
extern const QString kDocumentFilter;  // "Документы - отчеты (*.dcm)"
extern const QString kDocumentSuffix;  // "dcm"

// The lines of a document file for the work place's labels and tables: page setup with the
// given paper codes, header and footer (without the first-page lines), and every component in
// order of GridY with its id and anchor recomputed from the positions.
QStringList DocumentLines(const TSheet& place, const TPaperAndOrientation& paper);

// Writes the document (paper and orientation read from the printer now), replacing the file,
// then runs onSaved. A file that cannot be written raises Exception, and onSaved is not run.
bool SaveDocument(const TSheet& place, const QString& fileName,
                  const std::function<void()>& onSaved = nullptr);

// Reads a document file into the loader's work place: the page setup is applied to the printer,
// components are built and placed by their anchors, and every text is substituted again. An
// unreadable file or a wrong first line is reported and gives false; showSheet (when given)
// hides the sheet meanwhile and shows it again only on success.
bool OpenDocument(TTemplateLoader& loader, const QString& fileName,
                  const std::function<void(bool shown)>& showSheet = nullptr);

// The save button: asks for a file name (empty: cancelled), asks before replacing an existing
// file, then saves. True when saved.
bool SaveDocumentAs(const TSheet& place, const std::function<QString()>& askFileName,
                    const std::function<void()>& onSaved = nullptr);

// The load button: asks for a file name (empty: cancelled), clears the editor, opens the file,
// and clears the editor again when that fails. True when opened.
bool LoadDocumentFrom(TTemplateLoader& loader, const std::function<QString()>& askFileName,
                      const std::function<void()>& clearEditor,
                      const std::function<void(bool shown)>& showSheet = nullptr);

}  // namespace platdoc
