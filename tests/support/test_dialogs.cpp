/*
 * Routes clicks on the test dialog's Other button to its click counter.
 */
#include "test_dialogs.h"

BEGIN_MESSAGE_MAP(ClickCountingDialog, CDialog)
  ON_BN_CLICKED(kTestDialogOther, OnOther)
END_MESSAGE_MAP()
