#include "program/command_line.h"

#include "platform/paths/native_path.h"

#include <QStringList>

QString CommandLineOf(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << TextOfNative(argv[i]);  // every byte kept, also of a name that is not UTF-8
    return arguments.join(u' ');
}
