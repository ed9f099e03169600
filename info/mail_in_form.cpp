#include "info/mail_in_form.h"

namespace kazoot {

// The mail-in form (not written yet).
void showMailInForm(Console&) {}

}  // namespace kazoot
