// The page's storage: the persistent folder (IDBFS) read from IndexedDB before main() and written at
// each change, one tab at a time, each merging what the others stored (see WP.syncOut). Prepended after
// web_runtime.js (--pre-js), whose object WP it extends.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency, ccall, WP, wpTest */

wpTest.files = function () {
  var out = {};
  var walk = function (dir) {
    FS.readdir(dir).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      var st = FS.stat(p);
      if (FS.isDir(st.mode)) walk(p);
      else out[p] = st.size;
    });
  };
  try {
    walk(WP.persistentDir);
  } catch (e) {}
  return out;
};
wpTest.readPersistent = function (name) {
  try {
    return FS.readFile(WP.persistentDir + '/' + name, { encoding: 'utf8' });
  } catch (e) {
    return null;
  }
};
wpTest.syncNow = function () {
  return new Promise(function (resolve) {
    WP.sync.waiters.push(resolve);
    WP.syncOut(true);
  });
};

// --- start-up: the player's files, before main() ----------------------------------------------------

WP.preparePersistence = function () {
  try {
    FS.mkdir(WP.persistentDir);
    FS.mount(IDBFS, {}, WP.persistentDir);
  } catch (e) {
    WP.error('Web: the persistent folder cannot be mounted (' + e + '); progress lasts this visit');
    return;
  }
  addRunDependency('wp-idbfs');
  var read = function () {
    FS.syncfs(true, function (err) {
      if (err) WP.error('Web: saved progress cannot be read from the browser storage (' + err + ')');
      WP.known = WP.localFiles();
      removeRunDependency('wp-idbfs');
    });
  };
  if (WP.storedRepaired) WP.storedRepaired.then(read);
  else WP.repairStored(read);
};

// The database is opened and its entries repaired while the wasm still compiles (IndexedDB needs
// nothing of the module's memory); preRun then reads the files into the folder.
WP.startSteps.push(function () {
  WP.storedRepaired = new Promise(function (resolve) {
    WP.repairStored(resolve);
  });
});

// The bytes of a stored file, whatever was written over its entry; null for a folder. IDBFS would skip
// an entry that is not {mode, contents} without a word, and the game would start afresh over it: as
// bytes it reaches the game, which keeps a damaged file aside and says so.
WP.entryBytes = function (value) {
  var bytes = function (v) {
    if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
    if (v instanceof ArrayBuffer) return new Uint8Array(v);
    return null;
  };
  if (value && typeof value.mode === 'number' && FS.isDir(value.mode)) return null;
  if (value && typeof value.mode === 'number' && FS.isFile(value.mode) && bytes(value.contents))
    return bytes(value.contents);
  var raw = bytes(value);
  if (raw) return raw;
  var text = typeof value === 'string' ? value : JSON.stringify(value);
  return new TextEncoder().encode(text === undefined ? String(value) : text || ' ');
};

// Rewrites stored entries that are not files as IDBFS keeps them into such files, before they are read.
WP.repairStored = function (done) {
  var finish = function () {
    if (done) done();
    done = null;
  };
  try {
    IDBFS.getDB(WP.persistentDir, function (err, db) {
      if (err || !db) return finish();
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      tx.oncomplete = tx.onabort = finish;
      var cursor = store.openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (!c) return;
        var v = c.value;
        var proper = v && typeof v.mode === 'number' && (FS.isDir(v.mode) || (FS.isFile(v.mode) && ArrayBuffer.isView(v.contents)));
        if (!proper) c.update({ timestamp: new Date(), mode: 33188, contents: WP.entryBytes(v) });
        c.continue();
      };
    });
  } catch (e) {
    finish();
  }
};

// A preRun step: the files read go into the module's memory, which exists once the wasm is in.
Module.preRun = [].concat(Module.preRun || [], [WP.preparePersistence]);

// --- storage: the persistent folder written to IndexedDB ------------------------------------------

// Tabs of the game on one origin take turns: a tab writes only while it holds this lock, and tells
// the others when it has written, so that they take up its progress.
WP.lockName = 'wordpuzzle-progress';
WP.storedDir = '/wp-stored';
WP.sync.faults = {};
WP.known = {};
try {
  WP.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('wordpuzzle-progress') : null;
  if (WP.channel)
    WP.channel.onmessage = function () {
      WP.syncOut();
    };
} catch (e) {
  WP.channel = null;
}

// Every file and folder of the persistent folder, by path.
WP.localFiles = function () {
  var out = {};
  var walk = function (dir) {
    FS.readdir(dir).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      out[p] = true;
      if (FS.isDir(FS.stat(p).mode)) walk(p);
    });
  };
  try {
    walk(WP.persistentDir);
  } catch (e) {}
  return out;
};

WP.clearStoredCopy = function () {
  try {
    FS.readdir(WP.storedDir).forEach(function (n) {
      if (n !== '.' && n !== '..') FS.unlink(WP.storedDir + '/' + n);
    });
    FS.rmdir(WP.storedDir);
  } catch (e) {}
};

// In one read-write transaction: reads what is stored, lets the game merge it into the persistent
// folder (MergeProgress, in the C++ half), then writes the folder and removes the stored files this tab
// removed (and any log of the database that it no longer has, which would be replayed into the wrong
// file). done(error, wrote) once the transaction has ended.
WP.writeMerged = function (done) {
  var db = typeof IDBFS !== 'undefined' && IDBFS.dbs && IDBFS.dbs[WP.persistentDir];
  if (!db) {
    done(new Error('the database is not open'), false);
    return;
  }
  var ended = false;
  var wrote = false;
  var end = function (err) {
    if (ended) return;
    ended = true;
    done(err, wrote);
  };
  var tx;
  try {
    tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
  } catch (e) {
    end(e);
    return;
  }
  tx.oncomplete = function () {
    if (wrote && Module.calledRun) ccall('wp_web_stored_written', null, [], []);
    end(null);
  };
  tx.onabort = function () {
    end(tx.error || new Error('the write was aborted'));
  };
  var store = tx.objectStore(IDBFS.DB_STORE_NAME);
  var stored = {};
  var prefix = WP.persistentDir + '/';
  var cursor = store.openCursor();
  cursor.onsuccess = function () {
    var c = cursor.result;
    if (c) {
      stored[c.key] = c.value;
      c.continue();
      return;
    }
    try {
      WP.clearStoredCopy();
      FS.mkdir(WP.storedDir);
      Object.keys(stored).forEach(function (key) {
        var name = key.slice(prefix.length);
        var bytes = WP.entryBytes(stored[key]);
        if (key.indexOf(prefix) !== 0 || name.indexOf('/') >= 0 || !bytes) return;
        FS.writeFile(WP.storedDir + '/' + name, bytes);
      });
      var merged = Module.calledRun ? ccall('wp_web_merge_stored', 'number', ['string'], [WP.storedDir]) : 1;
      WP.clearStoredCopy();
      var local = WP.localFiles();
      var missing = Object.keys(local).some(function (p) {
        return !stored[p];
      });
      if (merged < 0) throw new Error('the stored progress cannot be merged');
      if (merged === 0 && !missing) return;  // the storage holds this tab's progress already
      Object.keys(local).forEach(function (p) {
        IDBFS.loadLocalEntry(p, function (err, entry) {
          if (!err) store.put(entry, p);
        });
      });
      Object.keys(stored).forEach(function (key) {
        if (key.indexOf(prefix) !== 0 || local[key]) return;
        if (WP.known[key] || /-(wal|shm|journal)$|\.tmp$/.test(key)) store.delete(key);
      });
      WP.known = local;
      wrote = true;
    } catch (e) {
      WP.clearStoredCopy();
      try {
        tx.abort();
      } catch (e2) {}
      end(e);
    }
  };
};

// Runs work(release) while this tab holds the storage lock (at once where the browser has no locks:
// IndexedDB still runs read-write transactions on one store one after the other).
WP.withLock = function (work) {
  var locks = typeof navigator !== 'undefined' && navigator.locks;
  var started = false;
  // Granted twice (the steal below, then the request queued before it): the second hands it back.
  var start = function (release) {
    if (started) {
      release();
      return;
    }
    started = true;
    work(release);
  };
  var grant = function () {
    return new Promise(function (resolve) {
      start(resolve);
    });
  };
  var unlocked = function () {
    if (!started) start(function () {});
  };
  if (!locks || !locks.request) {
    unlocked();
    return;
  }
  // A write takes milliseconds. A lock held for seconds belongs to a page that will never let it go
  // (Firefox leaves it with a page gone by a reload or kept for the back button), so it is taken.
  var waited = setTimeout(function () {
    if (!started) locks.request(WP.lockName, { steal: true }, grant).catch(unlocked);
  }, WP.lockWaitMs);
  locks
    .request(WP.lockName, function () {
      clearTimeout(waited);
      return grant();
    })
    .catch(function () {
      clearTimeout(waited);
      unlocked();
    });
};
WP.lockWaitMs = 3000;

// After a change (and when the page is hidden or closes): the folder is merged and written while this
// tab holds the lock. A write asked for during one runs after it. A failed write leaves everything in
// memory as the game shows it and is tried again at the next change.
WP.syncOut = function () {
  var s = WP.sync;
  if (typeof IDBFS === 'undefined') return;
  if (s.running) {
    s.again = true;
    return;
  }
  s.running = true;
  s.again = false;
  WP.withLock(function (release) {
    WP.writeMerged(function (err, wrote) {
      release();
      s.running = false;
      WP.storageOutcome(err, wrote);
      var waiters = s.waiters;
      s.waiters = [];
      waiters.forEach(function (w) {
        w(!err);
      });
      if (s.again) WP.syncOut();
    });
  });
};

// A fault is said once per kind (a full quota, a closed database…) and shown to the player once; a
// write that works again after one says so.
WP.storageOutcome = function (err, wrote) {
  var s = WP.sync;
  if (!err) {
    if (s.failing) {
      s.failing = false;
      Module.print('[info] Web: progress is written to the browser storage again');
    }
    if (wrote) {
      if (WP.channel) WP.channel.postMessage('stored');
      WP.askToPersist();
    }
    return;
  }
  s.failing = true;
  var kind = (err && err.name) || String(err);
  if (!s.faults[kind]) {
    s.faults[kind] = true;
    WP.error(
      'Web: progress cannot be written to the browser storage (' +
        (err && err.message ? kind + ': ' + err.message : kind) +
        '); the game goes on from memory and tries again at the next change'
    );
  }
  WP.showStorageNote();
};

// Once the player has progress and has tapped, the browser is asked to keep the storage; the answer
// (Firefox asks its user) is not waited for.
WP.askToPersist = function () {
  var st = typeof navigator !== 'undefined' && navigator.storage;
  if (WP.persistAsked || !WP.gestured || !st || !st.persist) return;
  WP.persistAsked = true;
  try {
    st.persist()
      .then(function (granted) {
        Module.print('[info] Web: persistent storage ' + (granted ? 'granted' : 'not granted'));
      })
      .catch(function () {});
  } catch (e) {}
};

// The note to the player, once per page, in both languages of the game, at the foot of the page
// (where the banner goes) and letting taps through.
WP.showStorageNote = function () {
  if (WP.storageNoted || typeof document === 'undefined' || !document.body) return;
  WP.storageNoted = true;
  var d = document.createElement('div');
  d.id = 'wordpuzzle-storage-note';
  d.setAttribute('role', 'status');
  d.style.cssText =
    'position:fixed;left:50%;bottom:calc(env(safe-area-inset-bottom, 0px) + 12px);transform:translateX(-50%);' +
    'width:max-content;max-width:92vw;box-sizing:border-box;padding:.45em .9em;border-radius:.7em;' +
    'background:rgba(27,27,31,.9);color:#fff;font:13px/1.45 "' + WP.font.family + '",sans-serif;' +
    'text-align:center;z-index:10;' +
    'pointer-events:none;transition:opacity .6s';
  d.innerHTML = '此裝置目前無法儲存進度<br>No se puede guardar el progreso en este dispositivo por ahora';
  document.body.appendChild(d);
  setTimeout(function () {
    d.style.opacity = '0';
    setTimeout(function () {
      if (d.parentNode) d.parentNode.removeChild(d);
    }, 700);
  }, 8000);
};
