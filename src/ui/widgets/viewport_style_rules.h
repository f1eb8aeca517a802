#pragma once
// Qt's style sheets work out the rules of each widget they paint and keep them until the widget is destroyed,
// but they drop them then only for a widget they style themselves. A scroll area whose style sheet gives it a
// background has its viewport painted through those rules as well ("styled background"), yet the viewport is
// not styled itself: what was kept for it (about a kilobyte) outlives it, so a list made and closed again and
// again grows the heap by that much each time. Under such a sheet the area draws the background and the
// viewport's own share draws nothing, so keepViewportOutOfStyleRules takes the viewport's styled background
// off again whenever the area or the viewport is polished: the viewport is painted as before and nothing is
// kept for it. For a scroll area whose style sheet, if any, gives it a background.
class QAbstractScrollArea;

void keepViewportOutOfStyleRules(QAbstractScrollArea *area);
