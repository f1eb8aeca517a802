#pragma once
// Where the case work hangs its lists into the case tab (CasePage::setListFactory) and its litigation
// update form into the update dialog; a test of the case tab's shell or of the openers of the form
// stands in for them. main() installs everything once; a test installs what it exercises.
namespace casepages {

// Each part of the case work installs its own pieces, from its own folder.
void installLitigationUpdatePages();      // the progress-update page and its step forms
void installLitigationListPages();        // litigation and execution lists
void installMediatePages();               // court-attached mediation lists
void installExternalMediationPages();     // external-mediation lists
void installRepaymentPages();             // repayment lists

void installAll();

} // namespace casepages
