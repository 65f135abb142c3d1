#pragma once

// A window's components found by their names, the way a test reaches the
// controls a page keeps to itself.
#include <QObject>
#include <QString>

#include <source_location>

// The component called `name` under `root`, as a T. Without one the run
// stops at once with the name, the type asked for and the line asking: every
// later check would use it.
template <typename T>
T* Part(const QObject& root, const char* name, std::source_location where = std::source_location::current())
{
    T* part = root.findChild<T*>(QLatin1String(name));
    if (part == nullptr) {
        qFatal("%s:%u: no %s named %s under %s", where.file_name(), where.line(), T::staticMetaObject.className(),
               name, qPrintable(root.objectName()));
    }
    return part;
}

template <typename T>
T* Part(const QObject* root, const char* name, std::source_location where = std::source_location::current())
{
    return Part<T>(*root, name, where);
}
