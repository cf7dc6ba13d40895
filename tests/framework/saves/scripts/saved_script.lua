-- A script a saved game names; the test saves a game whose object runs it.
function Constructor()
end
