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

  // The LogID that lies ?2 rows beyond the first one above ?1.
  BindableSqlStatementBase StatementSelectForSlice{Connection,
      "SELECT LogID FROM LoggedSources WHERE LogID>?1 ORDER BY LogID LIMIT 1 OFFSET ?2"};
  BindableSqlStatementBase StatementSelectMetadataForSlice{Connection,
      "SELECT LogID FROM MetadataEvent WHERE LogID>?1 ORDER BY LogID LIMIT 1 OFFSET ?2"};

  // From row ?1 on, the first row whose owner lies above LogID ?2.
  BindableSqlStatementBase StatementSelectActionsForSlice{Connection,
      "SELECT rowid FROM LoggedActions WHERE rowid>=?1 AND SrcLogID>?2 ORDER BY rowid LIMIT 1"};

  // Above LogID ?1 and up to ?2, and unless ?3 is NULL only at or before that time. A camera with a wrong clock logs
  // old times between new ones, so age is tested row by row.
  BindableSqlStatementBase StatementDeleteSources{Connection,
      "DELETE FROM LoggedSources WHERE LogID>?1 AND LogID<=?2 AND (?3 IS NULL OR BeginTimestamp<=?3) "
      "AND NOT bookmarked_event(LogID)"};
  BindableSqlStatementBase StatementDeleteMetadataEvents{Connection,
      "DELETE FROM MetadataEvent WHERE LogID>?1 AND LogID<=?2 AND (?3 IS NULL OR Timestamp<=?3) "
      "AND NOT bookmarked_metadata(LogID)"};

  // The rows whose owner has gone: the actions up to LogID ?3, from row ?1 to before row ?2, and the pairs above LogID
  // ?1 and up to ?2.
  BindableSqlStatementBase StatementDeleteActions{Connection,
      "DELETE FROM LoggedActions WHERE rowid>=?1 AND rowid<?2 AND SrcLogID<=?3 "
      "AND NOT EXISTS (SELECT 1 FROM LoggedSources WHERE LoggedSources.LogID=LoggedActions.SrcLogID)"};
  BindableSqlStatementBase StatementDeleteMetadata{Connection,
      "DELETE FROM Metadata WHERE LogID>?1 AND LogID<=?2 "
      "AND NOT EXISTS (SELECT 1 FROM MetadataEvent WHERE MetadataEvent.LogID=Metadata.LogID)"};
  // clang-format on
};

}  // namespace quillon
