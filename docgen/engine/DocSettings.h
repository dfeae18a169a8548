#pragma once

#include <QFileInfo>
#include <QString>

namespace platdoc {

// What a host sets before a document run: the template, the database it reads, and how the
// result is printed. Shared by the document component and the windows' print seams.
class TDocSettings {
  public:
    const QString& TemplateName() const { return FTemplateName; }
    void SetTemplateName(const QString& name) { FTemplateName = name; }
    const QString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& text) { FConnectionString = text; }
    bool SelectPrinter() const { return FSelectPrinter; }
    void SetSelectPrinter(bool select) { FSelectPrinter = select; }
    int NumberCopies() const { return FNumberCopies; }
    void SetNumberCopies(int copies) { FNumberCopies = copies; }
    bool MdiType() const { return FMdiType; }
    void SetMdiType(bool mdi) { FMdiType = mdi; }
    // What the document is called; without a printer the PDF file of a run is proposed under
    // this name ("Платежное поручение 17.pdf").
    const QString& DocumentName() const { return FDocumentName; }
    void SetDocumentName(const QString& name) { FDocumentName = name; }
    // A PDF file every printing run writes to without asking (the commands); empty: the system
    // printer, or a file the user chooses for each run.
    const QString& PdfFileName() const { return FPdfFileName; }
    void SetPdfFileName(const QString& name) { FPdfFileName = name; }

    // The printed document's title, as the PDF and the print queue show it: the document's name
    // ("Платежное поручение № 1 от 12.05.1998"), else the template's.
    QString PrintTitle() const {
        return FDocumentName.isEmpty() ? QFileInfo(FTemplateName).completeBaseName()
                                       : FDocumentName;
    }

    void AssignSettings(const TDocSettings& other) { *this = other; }

  private:
    QString FTemplateName;
    QString FConnectionString;
    bool FSelectPrinter = true;
    int FNumberCopies = 1;
    bool FMdiType = false;
    QString FDocumentName;
    QString FPdfFileName;
};

}  // namespace platdoc
