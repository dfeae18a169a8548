#pragma once

namespace platdoc {

class TODBCStatement;

// What a statement tells the controls linked to it.
enum TODBCNotifyCode {
    ncRefresh = 0,     // repaint (a field's visibility changed)
    ncOpened = 2,      // the result was opened
    ncClosed = 3,      // an active result was closed
    ncDestroying = 4,  // the statement goes; detach now
    ncFirst = 5,       // moved to the first row
    ncLast = 6,        // moved to the last row
    ncMoved = 7,       // moved by the signed row count passed as argument
};

// A control that follows a statement (a grid, a text label). It registers itself with
// TODBCStatement::AddLink together with the number of rows it shows.
class TODBCLink {
  public:
    virtual ~TODBCLink() = default;
    virtual void ODBCNotify(TODBCStatement* sender, TODBCNotifyCode code, int argument) = 0;
};

}  // namespace platdoc
