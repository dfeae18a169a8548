#include "DocPrint.h"

#include <QWidget>

#include "Doc.h"
#include "EditForm.h"  // the complete editor type behind the component's guarded pointer

namespace platdoc {

void TGeneratorDocPrint::Run() {
    if (!FDoc) {
        FDoc = new TDoc(FOwner);
    }
    FDoc->AssignSettings(*this);
    FDoc->OnExecuteQuery = OnExecuteQuery;
    FDoc->SetParams(Params);
    FDoc->Execute();
}

}  // namespace platdoc
