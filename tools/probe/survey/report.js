// The device table of a survey report: sorted by any column (a click on its
// heading, again for the other direction) and filtered by the text box
// (every word must appear in the device's row or findings). Works on the
// rows the page already holds; nothing is fetched.
(function () {
  "use strict";
  var table = document.getElementById("devices");
  if (!table) return;
  var body = table.tBodies[0];
  var headings = table.tHead.rows[0].cells;
  var rows = Array.prototype.slice.call(body.rows);
  var sections = {};
  rows.forEach(function (row) {
    row.searchText = (row.textContent + " " + (row.getAttribute("data-search") || "")).toLowerCase();
    var target = row.getAttribute("data-section");
    if (target) sections[target] = document.getElementById(target);
  });

  function value(row, column, numeric) {
    var cell = row.cells[column];
    var text = cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent;
    if (!numeric) return text.toLowerCase();
    var n = parseFloat(text);
    return isNaN(n) ? -Infinity : n;
  }

  function sortBy(column) {
    var heading = headings[column];
    var numeric = heading.getAttribute("data-type") === "number";
    var ascending = heading.getAttribute("aria-sort") !== "ascending";
    var keyed = rows.map(function (row, index) { return { row: row, key: value(row, column, numeric), index: index }; });
    keyed.sort(function (a, b) {
      if (a.key < b.key) return ascending ? -1 : 1;
      if (a.key > b.key) return ascending ? 1 : -1;
      return a.index - b.index;
    });
    rows = keyed.map(function (k) { return k.row; });
    var fragment = document.createDocumentFragment();
    rows.forEach(function (row) { fragment.appendChild(row); });
    body.appendChild(fragment);
    for (var i = 0; i < headings.length; ++i) headings[i].removeAttribute("aria-sort");
    heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
  }

  Array.prototype.forEach.call(headings, function (heading, column) {
    heading.setAttribute("tabindex", "0");
    heading.addEventListener("click", function () { sortBy(column); });
    heading.addEventListener("keydown", function (e) {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); sortBy(column); }
    });
  });

  var filter = document.getElementById("filter");
  var shown = document.getElementById("shown");
  var pending = null;
  function applyFilter() {
    pending = null;
    var words = filter.value.toLowerCase().split(/\s+/).filter(function (w) { return w.length > 0; });
    var count = 0;
    rows.forEach(function (row) {
      var match = words.every(function (w) { return row.searchText.indexOf(w) >= 0; });
      row.classList.toggle("hidden", !match);
      var section = sections[row.getAttribute("data-section")];
      if (section) section.classList.toggle("hidden", !match);
      if (match) ++count;
    });
    shown.textContent = words.length ? count + " of " + rows.length + " devices shown" : "";
  }
  filter.addEventListener("input", function () {
    if (pending !== null) clearTimeout(pending);
    pending = setTimeout(applyFilter, rows.length > 200 ? 120 : 0);
  });
  if (filter.value) applyFilter();
})();
