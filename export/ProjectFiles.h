#pragma once
// The file references of a project's XML: the builder collects them to pack the media, the
// player points them at the unpacked copies. Only elements that hold a file name count, so a
// caption or a number that happens to name a file packs nothing.

#include <QString>

#include <functional>

class TElementDocXML;

// True for the elements whose text is a file name; "F" only inside an effects string.
bool IsFileReferenceTag(const QString& Name, bool InsideEffects);

// Calls Visit with the element name and text of every file reference below Root (Root itself excluded), in
// document order, the references inside an image's effects string ("Eff" below "Effs" or
// "Effects") included. Visit may change the text; a changed effects string is written back.
using TFileReferenceVisitor = std::function<void(const QString& Tag, QString& Text)>;
void VisitFileReferences(TElementDocXML* Root, const TFileReferenceVisitor& Visit);
