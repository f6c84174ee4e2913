#pragma once

// The Qt widget classes that dialogs and pages hold by pointer, declared ahead in one place (as
// <iosfwd> does for streams): a header names them without pulling in their Qt headers; the .cpp
// file that builds the widgets includes those.

class QAbstractButton;
class QAbstractSlider;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QDialog;
class QFormLayout;
class QFrame;
class QGraphicsSimpleTextItem;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
