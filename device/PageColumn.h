#pragma once

class QBoxLayout;
class QWidget;

// A group of a page's column (a list, an editor that scrolls itself) takes all the height the
// window leaves the column; the other groups and the stretch keep their own heights, so the
// buttons below stay in view under it.
void FillColumnWith(QBoxLayout* column, QWidget* widget);

class QScrollArea;

// A scroll area sizes its content again whenever the content's layout asks for a new size (a
// value arrives wider than the empty label it replaced): the content grows and the area scrolls
// instead of squeezing it to the size it had when it was first shown.
void KeepFittedToContent(QScrollArea* area);

// A notice in a page's column (unsent changes) that stays in view: it keeps its place in the
// column, and while the column is scrolled past that place (by the page's or the window's scroll
// area) it lies over the top of the part in view instead of scrolling away.
void KeepInView(QWidget* notice);

// A scroll box of a page that scrolls only down: it stays as wide as its content needs beside its
// vertical scroll bar (a caption widened for the text size included), and the page's column lets
// it be that wide. While the page is wider than the window shows it, the box's scroll bar would
// lie out of view: the box then stands as tall as its content and the page scrolls as one area.
void ScrollOnlyDown(QScrollArea* area);

// The page area of a window: while the page is wider than the window shows it, each list of the
// page ends at the right edge of the part in view, so that its scroll bar is in view.
void KeepListsInView(QScrollArea* area);
