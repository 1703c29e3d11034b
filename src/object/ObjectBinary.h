// The object binary form, for derived caches. A record is: the format number 27.0 (float);
// in a file that keeps references, the reference-list location (only before the first
// object of the file) and the object's identity; the class version (float); each selected
// descriptor's bytes in class order, inherited first; the class's own data. Embedded and
// pointed-to objects are complete nested records. A record of another format number or
// class version is refused, and the caller rebuilds the cache from the text source.
#pragma once

class CObject;
class CObjectFile;

// Reads a record into an existing object; the object is not reset and its read hooks are
// not called. False for a refused header, a failing property or a short record.
bool CObject_ReadBin(CObject* object, CObjectFile* file);
