#pragma once

#include "db/bindable_statement.h"

namespace quillon {

// The worker's statements, prepared once. Construction throws when one cannot be prepared; the functions of
// ProtectedRows must be registered first.
struct StatementSet {
  database_connection& Connection;

  // clang-format off
  BindableSqlStatementBase StatementInsertLoggedSources{Connection,
      "INSERT INTO LoggedSources (BeginTimestamp,BeginMilliseconds,SrcParmsType,SrcPluginID,SrcDeviceNumber,"
      "SrcInputNumber,SrcSuppNumber,HasAction) VALUES (?1, ?8, ?2, ?3, ?4, ?5, ?6, ?7)"};
  BindableSqlStatementBase StatementUpdate{Connection,
      "UPDATE LoggedSources SET EndTimestamp=?1, EndMilliseconds=?3 WHERE LogID=?2"};
  BindableSqlStatementBase StatementInsertLoggedActions{Connection,
      "INSERT INTO LoggedActions (SrcLogID,PreAlarm,PostAlarm,TgtParmsType,TgtPluginID,TgtDeviceNumber,TgtInputNumber,"
      "TgtSuppNumber) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"};
  BindableSqlStatementBase StatementInsertMetadataEvent{Connection,
      "INSERT INTO MetadataEvent (EventID,Timestamp,Milliseconds,SourceID) VALUES (?1, ?2, ?3, ?4)"};
  BindableSqlStatementBase StatementInsertMetadata{Connection,
      "INSERT INTO Metadata (LogID, Metaname, Metavalue) VALUES (?1, ?2, ?3)"};

  // These take back the row ?1 of a message that fails halfway. A savepoint around every message would do the same, but
  // costs a fifth of the logging rate.
  BindableSqlStatementBase StatementUndoSource{Connection, "DELETE FROM LoggedSources WHERE LogID=?1"};
  BindableSqlStatementBase StatementUndoMetadataEvent{Connection, "DELETE FROM MetadataEvent WHERE LogID=?1"};
  BindableSqlStatementBase StatementUndoMetadata{Connection, "DELETE FROM Metadata WHERE LogID=?1"};

  // The highest LogID whose time is at or before ?1.
  BindableSqlStatementBase StatementSelectForPurge{Connection,
      "SELECT MAX(LogID) FROM LoggedSources WHERE BeginTimestamp<=?1"};
  BindableSqlStatementBase StatementSelectMetadataForPurge{Connection,
      "SELECT MAX(LogID) FROM MetadataEvent WHERE Timestamp<=?1"};

  // The LogID that follows the first ?1 rows, not counting those that a bookmark covers.
  BindableSqlStatementBase StatementSelectForThin{Connection,
      "SELECT LogID FROM LoggedSources WHERE NOT bookmarked_event(LogID) ORDER BY logid limit 1 offset ?1;"};
  BindableSqlStatementBase StatementSelectMetadataForThin{Connection,
      "SELECT LogID FROM MetadataEvent WHERE NOT bookmarked_metadata(LogID) ORDER BY logid limit 1 offset ?1;"};

  // Up to LogID ?1, and unless ?2 is NULL only at or before that time. A camera with a wrong clock logs old times
  // between new ones, so age is tested row by row.
  BindableSqlStatementBase StatementDeleteSources{Connection,
      "DELETE FROM LoggedSources WHERE LogID<=?1 AND (?2 IS NULL OR BeginTimestamp<=?2) "
      "AND NOT bookmarked_event(LogID)"};
  BindableSqlStatementBase StatementDeleteMetadataEvents{Connection,
      "DELETE FROM MetadataEvent WHERE LogID<=?1 AND (?2 IS NULL OR Timestamp<=?2) "
      "AND NOT bookmarked_metadata(LogID)"};

  // Up to LogID ?1, the rows whose owner has gone.
  BindableSqlStatementBase StatementDeleteActions{Connection,
      "DELETE FROM LoggedActions WHERE SrcLogID<=?1 "
      "AND NOT EXISTS (SELECT 1 FROM LoggedSources WHERE LoggedSources.LogID=LoggedActions.SrcLogID)"};
  BindableSqlStatementBase StatementDeleteMetadata{Connection,
      "DELETE FROM Metadata WHERE LogID<=?1 "
      "AND NOT EXISTS (SELECT 1 FROM MetadataEvent WHERE MetadataEvent.LogID=Metadata.LogID)"};
  // clang-format on
};

}  // namespace quillon
