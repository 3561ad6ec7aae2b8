#pragma once

class QV_XMLBasedObject;

// Whether every element of the tree keeps its packed forms (see
// QV_XMLBasedObject_DOM::CheckInvariants), every child points back to the
// element holding it and every text value among its attributes is well
// formed. For the tests and fuzz targets: linear in the tree, at any depth.
bool QV_XMLTreeInvariantsHold(const QV_XMLBasedObject& root);
