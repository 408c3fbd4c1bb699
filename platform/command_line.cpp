/*
 * Joins the arguments after the program's name, decoded from local 8-bit, with spaces.
 */
#include "platform/command_line.h"

#include <QStringList>

QString CommandLineOf(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments.join(u' ');
}
