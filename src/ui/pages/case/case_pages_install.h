#pragma once
// Where the case work hangs its pages into the case tab and its dialogs: the section lists
// (CasePage::setListFactory), the update forms and previews (the makers of the case dialogs).
// main() installs everything once; a test installs what it exercises.
namespace casepages {

// Each part of the case work installs its own pieces, from its own folder.
void installLitigationUpdatePages();      // the progress-update page and its step forms
void installLitigationListPages();        // litigation and execution lists, packages, to-dos
void installLitigationCasePages();        // the litigation case page, its views and claim applications
void installLitigationDocumentPages();    // materials, printing, templates and case-file assembly
void installMediatePages();               // court-attached mediation lists, update and case page
void installExternalMediationPages();     // external-mediation lists, case page, updates and contacts
void installRepaymentPages();             // repayment lists, bill, records and offline repayment

void installAll();

} // namespace casepages
