// The records of the group service answers, as the group windows, the
// radar, the news list and the self-location dialog read them.
//
// Text fields are CP932, zero-terminated, in fixed arrays whose size
// includes the terminator; a longer value is cut before the character that
// would not fit. A field the answer leaves empty (or does not give) keeps
// its empty value: zero, except where a comment names another. The layouts
// are plain and fixed: other parts of the program read them by offset.
#pragma once

#include <cstdint>

// One group (answer of SearchGroupBox).
struct tagSGROUPDATA {
  char gid[19];        // 18 characters; sent back as gid
  char grnm[81];       // group name
  char cmt[201];       // group comment
  int attr4;           // empty: 1
  char attr5[33];
  char attr6[35];
  int attr7, attr8, attr9;
  char date[20];
  char lstupdt[20];    // last update of the group; sent back when it is changed
  int audit;           // empty: 1; with role 'A', 1 shows the group as audited
  char attr13[11];
  char attr14[201];
  int ustat;           // the user's state: 30 taking part, 10 invited
  char ulank;          // the user's role: 'A' owner, 'U' member (empty: 'U')
  char ulstupdt[23];   // last membership change; sent back with UpdateGroupBoxUserStatus
  int flags[8];        // permissions: [0] rename, [1] remove, [3] add, [4] take part, [5] leave
};

// One user found by SearchUser.
struct tagSGROUPUSER {
  char uqid[33];
  char name[31];
  int value;  // stays 0
};

// One member of a group (answer of SearchGroupBoxUser).
struct tagSGROUPMEMBER {
  char uqid[33];
  char name[33];
  char ulank;  // 'A' owner, 'U' member
  int ustat;   // 30 taking part, 31 not taking part
  char date[20];
  int attr6;
  int flags[2];
};

// One object of a group: a published point or a member's position
// (answer of SearchObjectGroupBox).
struct tagSGROUPOBJECT {
  char uqid[33];       // the publisher
  char name[35];
  int attr3;
  char date4[20];
  char date5[20];
  int attr6;
  char attr7[11];
  char title[201];
  char gnrcd[6];       // five characters, "A1000" for a member's position
  char subgnrcd[3];
  char attr11[203];
  int lat;             // milliseconds of arc
  int lon;
  char cmt[1001];
  char attr15[5];
  char time[22];       // "%4d-%2d-%2d-%2d-%2d-%2d"
  int attr17[5];
  int flags[3];
};

// One announcement (answer of SearchAnnounce).
struct tagSANNOUNCE {
  char date[20];  // "%d-%d-%d-%d-%d-%d"
  int value;
  char title[401];
  char body[4002];
  char link[81];
  char extra[20];
};

// One news item (answer of SearchNews).
struct tagSNEWSDATA {
  char date[20];
  int value;
  char title[401];
  char body[2001];  // may hold "<URL>" where the link belongs
  char link[82];
};

// One answer record of AddSelfLocation; kept, read by nobody.
struct tagSSELFLOCATION {
  char gid[19];
  char text[9];
};

static_assert(sizeof(tagSANNOUNCE) == 4528 && sizeof(tagSNEWSDATA) == 2508);
