#pragma once

// Every value class of the XMLPD family.
#include "xml/inc/XMLPD_Base.h"
#include "xml/inc/XMLPD_Binary.h"
#include "xml/inc/XMLPD_Boolean.h"
#include "xml/inc/XMLPD_CString.h"
#include "xml/inc/XMLPD_Date.h"
#include "xml/inc/XMLPD_DateTime.h"
#include "xml/inc/XMLPD_Integer.h"
#include "xml/inc/XMLPD_Matrix.h"
#include "xml/inc/XMLPD_NMTOKEN.h"
#include "xml/inc/XMLPD_Real.h"
#include "xml/inc/XMLPD_RealList.h"
#include "xml/inc/XMLPD_Rect.h"
#include "xml/inc/XMLPD_Time.h"
#include "xml/inc/XMLPD_URI.h"
#include "xml/inc/XMLPD_WString.h"
#include "xml/inc/XMLPD_XYPair.h"
