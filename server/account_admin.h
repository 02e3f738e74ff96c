// The operator's account commands of orvandel-lobbyd (DIR account list | add |
// passwd | ban | unban | delete): they work on the data folder's database while
// the server runs, through SQLite's locking with a busy timeout, and a running
// server honours a ban at the account's next login.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// args: what follows "account". Results go to out, one line of an error to err;
// a password given as "-" is read as one line from in. Run as root on a folder
// that belongs to another user (the service's), every file it touches keeps
// that user as its owner. Returns the exit code.
int RunAccountCommand(const std::string& dir, const std::vector<std::string>& args,
                      std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace orv
