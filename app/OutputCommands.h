#pragma once
// Names the output commands share with the programs they hand work to.

#include <QString>

// The converter program that makes video and DVD output from a saved project; it lies beside
// the program. It takes the project file, and "dvd" as a second argument for DVD output.
inline const QString kConverterProgram = QStringLiteral("vnptovideo");
// The player programs a self-running show and a screen saver are built from, in the program
// folder.
inline const QString kShowPlayerStub = QStringLiteral("Blank1.dat");
inline const QString kScreenSaverStub = QStringLiteral("Blank2.dat");
