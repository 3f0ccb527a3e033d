// Filling the group records from the fields of one v4 answer record.
//
// Fields are taken in order: a text field takes a non-empty field's text
// (cut to its array, never inside a double-byte character); a number takes
// a non-empty field's decimal value, else its empty value; a character
// takes the field's first byte, else its empty value; flags are 1 where the
// field's character at that place is '1'. Fields the record does not give
// keep their empty values. Pure functions; thread-safe.
#pragma once

#include <string>
#include <vector>

#include "app/service/group_records.h"

using AnswerFields = std::vector<std::string>;

tagSGROUPDATA ReadGroupData(const AnswerFields& fields);
tagSGROUPUSER ReadGroupUser(const AnswerFields& fields);
tagSGROUPMEMBER ReadGroupMember(const AnswerFields& fields);
tagSGROUPOBJECT ReadGroupObject(const AnswerFields& fields);
tagSANNOUNCE ReadAnnounce(const AnswerFields& fields);
tagSNEWSDATA ReadNews(const AnswerFields& fields);
tagSSELFLOCATION ReadSelfLocation(const AnswerFields& fields);

// The whole answer record, its fields joined again with BEL.
std::string WholeRecord(const AnswerFields& fields);
